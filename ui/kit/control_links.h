#pragma once
// Links between two controls: values and enabled state (spinner pairs), and focus, clicks,
// enabling and showing (a check box and its owner-drawn text).
class CControl;

class CControlLink {
public:
    CControlLink() = default;
    virtual ~CControlLink();
    virtual void SetFirst(CControl* control);
    virtual void SetSecond(CControl* control);
    virtual void CopyToSecond(CControl* from);
    virtual void CopyToFirst(CControl* from);
    virtual void CopyFromFirst(CControl* to);
    virtual void SetEnabled(int enabled);
    virtual int GetFirstValue();

    CControl* First() const { return first_; }
    CControl* Second() const { return second_; }

protected:
    CControl* first_ = nullptr;
    CControl* second_ = nullptr;
};

// The custom paper dialog's link; its extra operation is that dialog's own.
class CControlLinkEx : public CControlLink {};

class CFocusLink {
public:
    virtual ~CFocusLink() = default;
    virtual void SetSecond(CControl* control);
    virtual void SetFirst(CControl* control);
    virtual void ForwardSetFocus();
    virtual void ForwardKillFocus();
    virtual void ClickFirst();
    virtual void ForwardEnable(int enabled);
    virtual void ForwardShow(int visible);

private:
    CControl* first_ = nullptr;
    CControl* second_ = nullptr;
};
