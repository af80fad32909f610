/*
 * Defines DataProtection's virtual destructor out of line, once.
 */
#include "platform/data_protection.h"

namespace zelkor {

DataProtection::~DataProtection() = default;

}  // namespace zelkor
