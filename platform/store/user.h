#pragma once
// The user this process runs for: $USER when set, else the account of the effective user id.
#include <string>

namespace qx::store {

std::u16string CurrentUserName();

} // namespace qx::store
