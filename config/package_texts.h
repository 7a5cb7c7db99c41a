#pragma once

// The program's identity texts. The Windows version resource is made from this file as well
// (src/windows/CMakeLists.txt reads it), so that each text is written once, here.

#include <string_view>

namespace orvanel::config {

inline constexpr std::string_view product_name = "Orvanel";
inline constexpr std::string_view app_identifier = "com.quillmere.crm";
inline constexpr std::string_view version_text = "1.0.0";
inline constexpr std::string_view package_authors = "";
inline constexpr std::string_view package_description = "SarnelleCRM Windows 桌面端";
inline constexpr std::string_view package_name = "qd-orvan-windows";

}  // namespace orvanel::config
