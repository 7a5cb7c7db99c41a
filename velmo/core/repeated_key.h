#pragma once

#include <string>

namespace velmo {

// An object key that appeared more than once in a page call's arguments. The decoded arguments
// keep only the last value, so decoders that must refuse repeats look here.
struct RepeatedKey {
  std::string parent;  // JSON pointer of the object holding it; "" for the arguments object
  std::string key;
};

}  // namespace velmo
