// CupsRawPrinter: the RawPrinter of the system's CUPS print service. Every print opens its own
// connection to the CUPS server named by the environment (CUPS_SERVER) or the system default,
// creates one job named "Zelkor POS Receipt", sends the bytes as one raw document and closes
// the connection; a failure after the job exists cancels it.
// Thread contract: stateless; any number of threads may print at once.
#pragma once

#include "printing/raw_printer.h"

namespace zelkor {

class CupsRawPrinter final : public RawPrinter {
 public:
  Result<void> print_parts(std::string_view printer, std::span<const ByteView> parts) override;
  PrinterList enumerate_printers() override;
};

}  // namespace zelkor
