#pragma once

namespace orvanel {

// A development build (the CMake option ORVANEL_DEV_BUILD) loads the development address and
// turns on what the tests watch.
#if defined(ORVANEL_DEV_BUILD)
inline constexpr bool development_build = true;
#else
inline constexpr bool development_build = false;
#endif

}  // namespace orvanel
