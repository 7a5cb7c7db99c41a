#include <gtest/gtest.h>

#include "tests/integration/commands/commands_fixture.h"
#include "velmo/commands/base_directory.h"

namespace velmo::commands {
namespace {

using testing::Case;

TEST(PathCommands, PosixPathArithmetic) {
  testing::run_table(
      "path",
      {
          {"normalize", R"({"path": ""})", true, R"(".")"},
          {"normalize", R"({"path": "a//b/./c/.."})", true, R"("a/b")"},
          {"normalize", R"({"path": "/../a"})", true, R"("/a")"},
          {"normalize", R"({"path": "../a/../../b"})", true, R"("../../b")"},
          {"normalize", R"({"path": "a/b/"})", true, R"("a/b/")"},
          {"normalize", R"({"path": "a/.."})", true, R"(".")"},
          {"join", R"({"paths": ["a", "b"]})", true, R"("a/b")"},
          {"join", R"({"paths": ["a", "/b"]})", true, R"("a/b")"},
          {"join", R"({"paths": ["/a/", "..", "c"]})", true, R"("/c")"},
          {"join", R"({"paths": []})", true, R"(".")"},
          {"join", R"({"paths": ["", ""]})", true, R"(".")"},
          {"resolve", R"({"paths": ["a", "b"]})", true, R"("/work/dir/a/b")"},
          {"resolve", R"({"paths": ["/x", "y", "/z", "w"]})", true, R"("/z/w")"},
          {"resolve", R"({"paths": []})", true, R"("/work/dir")"},
          {"resolve", R"({"paths": ["/a/b/", "../c/"]})", true, R"("/a/c")"},
          {"dirname", R"({"path": "/a/b"})", true, R"("/a")"},
          {"dirname", R"({"path": "a/b/"})", true, R"("a")"},
          {"dirname", R"({"path": "/a"})", true, R"("/")"},
          {"dirname", R"({"path": "a"})", true, R"(".")"},
          {"dirname", R"({"path": "/"})", false, "Couldn't get the parent directory"},
          {"dirname", R"({"path": ""})", false, "Couldn't get the parent directory"},
          {"extname", R"({"path": "a/b.txt"})", true, R"("txt")"},
          {"extname", R"({"path": "archive.tar.gz"})", true, R"("gz")"},
          {"extname", R"({"path": "dir.d/"})", true, R"("d")"},
          {"extname", R"({"path": ".bashrc"})", false, "Couldn't get the extension of the file"},
          {"extname", R"({"path": "a."})", false, "Couldn't get the extension of the file"},
          {"extname", R"({"path": "plain"})", false, "Couldn't get the extension of the file"},
          {"extname", R"({"path": "a.b/.."})", false, "Couldn't get the extension of the file"},
          {"basename", R"({"path": "a/b.txt", "ext": ".txt"})", true, R"("b")"},
          {"basename", R"({"path": "a/b.txt"})", true, R"("b.txt")"},
          {"basename", R"({"path": "a/b.txt", "ext": null})", true, R"("b.txt")"},
          {"basename", R"({"path": "/a/b/"})", true, R"("b")"},
          {"basename", R"({"path": ".txt", "ext": ".txt"})", true, R"(".txt")"},
          {"basename", R"({"path": "/"})", false, "Couldn't get the basename"},
          {"basename", R"({"path": "a/.."})", false, "Couldn't get the basename"},
          {"is_absolute", R"({"path": "/a"})", true, "true"},
          {"is_absolute", R"({"path": "a/b"})", true, "false"},
          {"is_absolute", R"({"path": ""})", true, "false"},
      });
}

TEST(PathCommands, BaseDirectoriesFollowTheSystemsAndTheApplicationsFolders) {
  testing::run_table(
      "path",
      {
          {"resolve_directory", R"({"directory": 1})", true, R"("/home/ada/Music")"},
          {"resolve_directory", R"({"directory": 2})", true, R"("/home/ada/.cache")"},
          {"resolve_directory", R"({"directory": 3})", true, R"("/home/ada/.config")"},
          {"resolve_directory", R"({"directory": 5})", true, R"("/home/ada/.local/share")"},
          {"resolve_directory", R"({"directory": 7})", true, R"("/home/ada/Downloads")"},
          {"resolve_directory", R"({"directory": 12})", true, R"("/tmp")"},
          {"resolve_directory", R"({"directory": 13})", true,
           R"("/home/ada/.config/com.quillmere.crm")"},
          {"resolve_directory", R"({"directory": 15})", true,
           R"("/home/ada/.local/share/com.quillmere.crm")"},
          {"resolve_directory", R"({"directory": 16})", true,
           R"("/home/ada/.cache/com.quillmere.crm")"},
          {"resolve_directory", R"({"directory": 17})", true,
           R"("/home/ada/.local/share/com.quillmere.crm/logs")"},
          {"resolve_directory", R"({"directory": 19})", true, R"("/opt/orvanel")"},
          {"resolve_directory", R"({"directory": 20})", true, R"("/home/ada/.local/share/fonts")"},
          {"resolve_directory", R"({"directory": 21})", true, R"("/home/ada")"},
          {"resolve_directory", R"({"directory": 22})", true, R"("/run/user/1000")"},
          {"resolve_directory", R"({"directory": 11, "path": "icons/../a.png"})", true,
           R"("/opt/orvanel/a.png")"},
          // No user-dirs entry and no fallback: the folder is not known.
          {"resolve_directory", R"({"directory": 6})", false, "unknown path"},
          {"resolve_directory", R"({"directory": 18})", false, "unknown path"},
      });
}

TEST(PathCommands, RefusesBadArgumentsWithTheBridgeTexts) {
  testing::run_table(
      "path",
      {
          {"normalize", "{}", false,
           "invalid args `path` for command `normalize`: command normalize missing required key "
           "path"},
          {"normalize", "[]", false,
           "invalid args `path` for command `normalize`: command normalize missing required key "
           "path"},
          {"normalize", R"({"path": 3})", false,
           "invalid args `path` for command `normalize`: invalid type: integer `3`, expected a "
           "string"},
          {"dirname", R"({"path": null})", false,
           "invalid args `path` for command `dirname`: invalid type: null, expected a string"},
          {"join", R"({"paths": "a/b"})", false,
           "invalid args `paths` for command `join`: invalid type: string \"a/b\", expected a "
           "sequence"},
          {"join", R"({"paths": ["a", 1]})", false,
           "invalid args `paths` for command `join`: invalid type: integer `1`, expected a string"},
          {"basename", R"({"path": "a", "ext": false})", false,
           "invalid args `ext` for command `basename`: invalid type: boolean `false`, expected a "
           "string"},
          {"resolve_directory", "{}", false,
           "invalid args `directory` for command `resolve_directory`: command resolve_directory "
           "missing required key directory"},
          {"resolve_directory", R"({"directory": 0})", false,
           "invalid args `directory` for command `resolve_directory`: invalid value: integer `0`, "
           "expected a base directory from 1 to 23"},
          {"resolve_directory", R"({"directory": 24})", false,
           "invalid args `directory` for command `resolve_directory`: invalid value: integer `24`, "
           "expected a base directory from 1 to 23"},
          {"resolve_directory", R"({"directory": "5"})", false,
           "invalid args `directory` for command `resolve_directory`: invalid type: string \"5\", "
           "expected i64"},
      });
}

}  // namespace
}  // namespace velmo::commands
