#pragma once
// The two stores of custom papers behind one face: the user's "CustPaperSize" setting and the
// printer's data. Both keep "Cust:NumSettings", the names under "Cust:Set:<index>" and the
// records under "CustName:<name>". Every write reports whether it reached the store.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/c32/percis.h"
#include "inc/custpaper.h"
#include "platform/store/settings.h"

class CustomPaperValues {
public:
    virtual ~CustomPaperValues() = default;

    // ERROR_SUCCESS with the count; ERROR_FILE_NOT_FOUND when it is missing; another code when
    // it is there but cannot be read or is no number.
    virtual DWORD ReadCount(DWORD* count) const = 0;
    // Nothing when the count is missing or cannot be read.
    std::optional<DWORD> Count() const;
    // Empty when the name is missing or unreadable.
    virtual std::u16string Name(DWORD index) const = 0;
    // Nothing when the record is missing or not a record.
    virtual std::optional<CUSTPAPERREC> Record(std::u16string_view name) const = 0;

    virtual bool SetCount(DWORD count) = 0;
    virtual bool SetName(DWORD index, std::u16string_view name) = 0;
    virtual bool SetRecord(std::u16string_view name, const CUSTPAPERREC& record) = 0;
    // A value already gone counts as deleted.
    virtual bool DeleteName(DWORD index) = 0;
    virtual bool DeleteRecord(std::u16string_view name) = 0;

    // Gives name `to` the value of name `from` as stored, whatever its type, or deletes it when
    // `from` is missing: a paper moves whole even when its name cannot be read here.
    bool CopyName(DWORD from, DWORD to);

protected:
    // The name's value as stored: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, or another code when it
    // cannot be read.
    virtual DWORD ReadNameValue(DWORD index, qx::store::Value* out) const = 0;
    virtual bool WriteNameValue(DWORD index, const qx::store::Value& value) = 0;
};

// The current user's papers of one printer, with the dialog's two bookkeeping values beside them.
class UserPaperValues final : public CustomPaperValues {
public:
    explicit UserPaperValues(const WCHAR* printerName);

    DWORD ReadCount(DWORD* count) const override;
    std::u16string Name(DWORD index) const override;
    std::optional<CUSTPAPERREC> Record(std::u16string_view name) const override;
    bool SetCount(DWORD count) override;
    bool SetName(DWORD index, std::u16string_view name) override;
    bool SetRecord(std::u16string_view name, const CUSTPAPERREC& record) override;
    bool DeleteName(DWORD index) override;
    bool DeleteRecord(std::u16string_view name) override;

    DWORD Changed() const;
    bool SetChanged(DWORD changed);
    DWORD LastIndex() const;
    bool SetLastIndex(DWORD index);

private:
    DWORD ReadNameValue(DWORD index, qx::store::Value* out) const override;
    bool WriteNameValue(DWORD index, const qx::store::Value& value) override;
    bool Delete(const std::u16string& valueName);

    PerPrinterErr error_ = PerPrinterOK;
    PerUserComboSetting store_;
};

// The papers every user of the printer shares. The printer is opened for reading, and for
// writing when asked; both handles close with the object.
class PrinterPaperValues final : public CustomPaperValues {
public:
    PrinterPaperValues(const WCHAR* printerName, bool forWriting);
    ~PrinterPaperValues() override;
    PrinterPaperValues(const PrinterPaperValues&) = delete;
    PrinterPaperValues& operator=(const PrinterPaperValues&) = delete;

    DWORD ReadCount(DWORD* count) const override;
    std::u16string Name(DWORD index) const override;
    std::optional<CUSTPAPERREC> Record(std::u16string_view name) const override;
    bool SetCount(DWORD count) override;
    bool SetName(DWORD index, std::u16string_view name) override;
    bool SetRecord(std::u16string_view name, const CUSTPAPERREC& record) override;
    bool DeleteName(DWORD index) override;
    bool DeleteRecord(std::u16string_view name) override;

private:
    DWORD ReadNameValue(DWORD index, qx::store::Value* out) const override;
    bool WriteNameValue(DWORD index, const qx::store::Value& value) override;
    bool Write(const std::u16string& valueName, DWORD type, const void* data, DWORD size);
    bool Delete(const std::u16string& valueName);

    HANDLE reader_ = nullptr;
    HANDLE writer_ = nullptr;
};
