// Process-wide start of the HTTP library under the API client. The application's main calls
// init_http_library() once, before any thread starts; test binaries call it too. Later calls
// return the first call's result. Safe from any thread, but meant for the main thread at start.
#pragma once

#include "core/app_error.h"

namespace zelkor {

// Initialises libcurl's global state. Failure: AppError network with libcurl's description.
Result<void> init_http_library();

}  // namespace zelkor
