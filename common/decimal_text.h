// Decimal text of a number that does not depend on the process's locale: the toolkit sets
// the user's locale at start-up, and a comma there would change the program's fixed texts.
#pragma once

#include <string>

namespace common {

// `value` with exactly `decimals` digits after a '.', rounded as printf's "%.*f" rounds in
// the "C" locale ("3.00", "-0.50", "inf", "nan"). `decimals` 0..20.
std::string fixedDecimal(double value, int decimals);

}  // namespace common
