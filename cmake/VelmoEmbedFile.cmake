# Script mode: turns INPUT into a C++ source that defines NS::IDENT().
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" body "${body}")
if(size EQUAL 0)
  set(body "0x00")
endif()
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; do not edit.
#include \"${HEADER}\"
namespace {
alignas(16) constexpr unsigned char data[] = {
${body}
};
}
namespace ${NS} {
std::span<const std::byte> ${IDENT}() noexcept {
  return {reinterpret_cast<const std::byte*>(data), ${size}};
}
}
")
