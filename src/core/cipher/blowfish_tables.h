// The initial state of the Blowfish cipher (the digits of pi).
#pragma once

#include <cstdint>

namespace orvex::blowfish_detail {

extern const std::uint32_t kInitP[18];
extern const std::uint32_t kInitS[4][256];

}  // namespace orvex::blowfish_detail
