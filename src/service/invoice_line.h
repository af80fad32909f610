// InvoiceLine: one sales line of an order or invoice as the operations take it. The command
// surface reads it from the front end's `items` argument (surface/argument_records.h); the
// operations check the business rules on it.
// Thread contract: a plain value; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zelkor {

struct InvoiceLine {
  std::string name;
  double qty = 0.0;             // any JSON number
  std::int64_t unit_price = 0;  // a JSON integer only
  std::int64_t discount = 0;    // a whole amount taken off the line
  bool operator==(const InvoiceLine&) const = default;
};

}  // namespace zelkor
