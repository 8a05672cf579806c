#pragma once

#include <string>
#include <string_view>

namespace tallyforge {

// A stored timestamp ("YYYY-MM-DD HH:MM:SS", UTC) in the PC's local time, same form.
// Done here rather than by the store's 'localtime' modifier, which costs microseconds a
// row. Text of any other form is returned unchanged.
std::string local_date(std::string_view utc);

}  // namespace tallyforge
