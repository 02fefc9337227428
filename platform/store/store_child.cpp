// A second process for the store's tests, working on HKEY_LOCAL_MACHINE "Software\ProcessTest"
// of the machine root in $QX_ROOT:
//   loop                 rewrite the value "Blob" for ever, each time whole with the next counter,
//                        and write a byte on standard output once each is committed
//   set NAME NUMBER      write NAME as a DWORD; exit status 0 when written
//   get NAME             exit status = the DWORD NAME (below 255), 255 when it cannot be read;
//                        reads only, the key opened as it is
//   many PREFIX COUNT    write PREFIX0 .. PREFIX<COUNT-1>, one write each; exit status 0 when all were written
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/store/process_test_blob.h"
#include "platform/store/registry.h"

namespace {

std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

HKEY OpenTestKey(bool reading)
{
    HKEY key = nullptr;
    if (reading)
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, qx::store::test::kKeyPath, 0, KEY_READ, &key);
    else
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, qx::store::test::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
    return key;
}

LONG SetNumber(HKEY key, const std::u16string& name, DWORD value)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

int Loop(HKEY key)
{
    std::vector<BYTE> blob(qx::store::test::kBlobSize);
    DWORD size = static_cast<DWORD>(blob.size());
    DWORD counter = 0;
    if (RegQueryValueExW(key, u"Blob", nullptr, nullptr, blob.data(), &size) == ERROR_SUCCESS)
        counter = qx::store::test::BlobCounter(blob);
    for (;;) {
        qx::store::test::FillBlob(blob, ++counter);
        if (RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())) != ERROR_SUCCESS)
            return 1;
        const char committed = '.';
        while (::write(STDOUT_FILENO, &committed, 1) < 0 && errno == EINTR) {
        }
    }
}

int Get(HKEY key, const std::u16string& name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return 255;
    return value < 255 ? static_cast<int>(value) : 255;
}

int Many(HKEY key, const std::u16string& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        if (SetNumber(key, prefix + Wide(number.c_str()), static_cast<DWORD>(i)) != ERROR_SUCCESS)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string command = argv[1];
    HKEY key = OpenTestKey(command == "get");
    if (!key)
        return command == "get" ? 255 : 2;
    if (command == "loop")
        return Loop(key);
    if (command == "set" && argc == 4)
        return SetNumber(key, Wide(argv[2]), static_cast<DWORD>(std::atoi(argv[3]))) == ERROR_SUCCESS ? 0 : 1;
    if (command == "get" && argc == 3)
        return Get(key, Wide(argv[2]));
    if (command == "many" && argc == 4)
        return Many(key, Wide(argv[2]), std::atoi(argv[3]));
    return 2;
}
