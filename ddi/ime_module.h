#pragma once
// The image-enhancement module of a job: QELTAIME, loaded from the driver directory when it is
// there and bound through its one factory export. A job without it prints unenhanced.
#include "platform/module/module.h"
#include "platform/win/types.h"

class ImeModule {
public:
    ImeModule() = default;
    ~ImeModule() { Unload(); }
    ImeModule(const ImeModule&) = delete;
    ImeModule& operator=(const ImeModule&) = delete;

    // True when the module and its factory were found.
    bool Load();
    void Unload();
    bool Loaded() const { return factory != nullptr; }

    HMODULE module = nullptr;
    FARPROC factory = nullptr;
    DWORD spare = 0;
    void* object = nullptr;
};
