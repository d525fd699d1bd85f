// Decimal values to reals through the standard library's correctly rounded
// reader, from a text of the digits and one exponent.
#include "edit/nearest_real.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "edit/scan.h"

namespace vn {

template <typename T>
T nearest_real(const decimal &d) {
    // The digits, 'e' and the exponent with its sign: a text the reader
    // takes whole, whatever the exponent.
    constexpr int32_t exponent_room = 12;
    char text[scan_text_capacity + exponent_room];
    T v = 0;
    if (d.count > 0) {
        std::memcpy(text, d.digits, size_t(d.count));
        char *end = text + d.count;
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text, d.exponent).ptr;
        if (std::from_chars(text, end, v).ec == std::errc::result_out_of_range) {
            // The reader leaves v alone; the value lies above the largest
            // T when its leading digit stands above the point, else below
            // the smallest.
            int32_t zeros = 0;
            while (d.digits[zeros] == '0') ++zeros;
            v = d.count - zeros + int64_t(d.exponent) > 0 ? std::numeric_limits<T>::infinity() : T(0);
        }
    }
    return d.negative ? -v : v;
}

template float nearest_real<float>(const decimal &d);
template double nearest_real<double>(const decimal &d);

} // namespace vn
