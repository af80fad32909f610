// Process-wide start of the HTTP library under the API client. The program calls
// init_http_library() once, on its command thread before any client or print thread exists; test
// binaries call it too. Later calls return the first call's result. Safe from any thread.
#pragma once

#include "core/app_error.h"

namespace zelkor {

// Initialises libcurl's global state. Failure: AppError network with libcurl's description.
Result<void> init_http_library();

}  // namespace zelkor
