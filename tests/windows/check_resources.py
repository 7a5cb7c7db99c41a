#!/usr/bin/env python3
"""Reads the Windows executable's resources back with tools of others (pefile, icoutils'
wrestool and icotool) and checks them against what the client must carry.

    check_resources.py <exe> <folder of the product icon's PNG images>
"""
import os
import subprocess
import sys
import tempfile
import unittest

import pefile

EXE = ""
ICON_DIR = ""

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_GROUP, ENGLISH_US = 32512, 1033
ICON_SIZES = [16, 24, 32, 48, 64, 256]
VERSION_STRINGS = {
    "CompanyName": "quillmere",
    "FileDescription": "SarnelleCRM Windows 桌面端",
    "FileVersion": "1.0.0",
    "ProductName": "Orvanel",
    "ProductVersion": "1.0.0",
    "OriginalFilename": "orvanel.exe",
}


def resources(pe, type_id):
    """{(name id, language): bytes} of one resource type."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                entry = language.data.struct
                found[(name.id, language.id)] = pe.get_data(entry.OffsetToData, entry.Size)
    return found


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)

    def test_gui_subsystem(self):
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])

    def test_icon_group_holds_every_size_as_the_product_png(self):
        groups = resources(self.pe, RT_GROUP_ICON)
        self.assertIn((ICON_GROUP, ENGLISH_US), groups)
        group = groups[(ICON_GROUP, ENGLISH_US)]
        reserved, kind, count = (int.from_bytes(group[i:i + 2], "little") for i in (0, 2, 4))
        self.assertEqual((reserved, kind, count), (0, 1, len(ICON_SIZES)))
        icons = resources(self.pe, RT_ICON)
        sizes = []
        for i in range(count):
            entry = group[6 + 14 * i: 6 + 14 * (i + 1)]
            width = entry[0] or 256
            height = entry[1] or 256
            bit_count = int.from_bytes(entry[6:8], "little")
            icon_id = int.from_bytes(entry[12:14], "little")
            with self.subTest(width=width):
                self.assertEqual((width, height, bit_count), (width, width, 32))
                with open(os.path.join(ICON_DIR, f"{width}.png"), "rb") as png:
                    self.assertEqual(icons[(icon_id, ENGLISH_US)], png.read())
            sizes.append(width)
        self.assertEqual(sorted(sizes), ICON_SIZES)

    def test_version_block(self):
        strings = {}
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    self.assertEqual(table.LangID, b"040904b0")
                    strings.update({k.decode(): v.decode("utf-8") for k, v in table.entries.items()})
        for key, value in VERSION_STRINGS.items():
            with self.subTest(key=key):
                self.assertEqual(strings.get(key), value)
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00010000, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00010000, 0))

    def test_manifest(self):
        manifests = resources(self.pe, RT_MANIFEST)
        self.assertIn((1, ENGLISH_US), manifests)
        text = manifests[(1, ENGLISH_US)].decode("utf-8")
        for needle in [
            'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
            "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm<",
            ">PerMonitorV2, PerMonitor</dpiAwareness>",
            '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>',  # Windows 10 and 11
        ]:
            with self.subTest(needle=needle):
                self.assertIn(needle, text)

    def test_icoutils_read_the_same_group(self):
        listing = subprocess.run(["wrestool", "--list", EXE], check=True, capture_output=True,
                                 text=True).stdout
        self.assertIn(f"--type=14 --name={ICON_GROUP} --language={ENGLISH_US}", listing)
        with tempfile.TemporaryDirectory() as folder:
            ico = os.path.join(folder, "group.ico")
            subprocess.run(["wrestool", "--extract", "--type=14", f"--name={ICON_GROUP}",
                            f"--output={ico}", EXE], check=True)
            images = subprocess.run(["icotool", "--list", ico], check=True, capture_output=True,
                                    text=True).stdout.splitlines()
        sizes = sorted(int(line.split("--width=")[1].split()[0]) for line in images)
        self.assertEqual(sizes, ICON_SIZES)


if __name__ == "__main__":
    EXE, ICON_DIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
