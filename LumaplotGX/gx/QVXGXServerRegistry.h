#pragma once

class IQVXExCalc;

// The process-wide record of the running calculation server, through which
// a gas-exchange graph without a server of its own finds one. The program
// registers its server for as long as it runs; servers that dialogs or
// reports create for a moment and register later do not take its place:
// the look-up answers the earliest registration still held.
class QVXGXServerRegistry
{
public:
    // Holds one registration; revokes it when destroyed.
    class Registration
    {
    public:
        Registration() = default;
        explicit Registration(IQVXExCalc* server);
        ~Registration();
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        void Revoke();
        bool IsHeld() const { return m_cookie != 0; }

    private:
        unsigned m_cookie = 0;
    };

    // The running server, null when none is registered.
    static IQVXExCalc* Lookup();
};
