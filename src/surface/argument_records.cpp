/*
 * Reads invoice lines from JSON with one RecordReader built for the four InvoiceLine fields. The
 * items list is read by applying that reader to each element in turn.
 */
#include "surface/argument_records.h"

#include <utility>

namespace zelkor {
namespace {

namespace jr = json_read;

const RecordReader<InvoiceLine>& line_reader() {
  // Built once on first use; a function-local static is initialised only once, even when several
  // threads call at the same time.
  static const auto reader = RecordReader<InvoiceLine>("InvoiceLine")
                                 .required("name", &InvoiceLine::name, jr::text)
                                 .required("qty", &InvoiceLine::qty, jr::f64)
                                 .required("unit_price", &InvoiceLine::unit_price, jr::i64)
                                 .required("discount", &InvoiceLine::discount, jr::i64);
  return reader;
}

}  // namespace

ReadResult<InvoiceLine> read_invoice_line(nlohmann::json value) {
  return line_reader().read(std::move(value));
}

ReadResult<std::vector<InvoiceLine>> read_invoice_lines(nlohmann::json items) {
  // Each element is moved into the line reader rather than copied.
  return jr::list_of([](nlohmann::json& element) { return read_invoice_line(std::move(element)); })(
      items);
}

}  // namespace zelkor
