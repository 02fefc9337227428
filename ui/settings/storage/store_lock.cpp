/*
 * Takes a mutex named after the store on construction and releases it on destruction only if it
 * was taken; a failed take is logged and shows through Held().
 */
#include "ui/settings/storage/store_lock.h"

#include <string>

#include "inc/jvx_error.h"
#include "platform/win/wide_string.h"

namespace qx::settings {
namespace {

std::u16string MutexName(const WCHAR* storeName) { return u"QXNamedSettings:" + std::u16string(qx::View(storeName)); }

} // namespace

StoreLock::StoreLock(const WCHAR* storeName) : mutex_(MutexName(storeName).c_str())
{
    held_ = mutex_.Aquire() == 0;
    if (!held_)
        JvxLogInternalError(-1, u"store_lock.cpp", __LINE__);
}

StoreLock::~StoreLock()
{
    if (held_)
        mutex_.Release();
}

} // namespace qx::settings
