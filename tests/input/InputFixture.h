// Input tests run over scripted DirectInput (unless a test asks for SDL), with tracing on so that the
// devices' trace and error lines reach the captured debugger output.
#pragma once

#include "platform/dinput/testing.h"
#include "tests/harness/Harness.h"

#include <memory>
#include <string>

class InputTest : public harness::CHarnessTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A DirectInput object as the input owner makes it, held in DInputInterface.
    void CreateDirectInput();

    // Whether a captured debugger line holds text ("*ERROR* - name: message", or a trace message).
    bool Logged(const std::string& text) const;
    // Whether an error line names the operation and the message.
    bool ErrorReported(const std::string& name, const std::string& message) const
    {
        return Logged("*ERROR* - " + name + ": " + message);
    }
    void ClearLines();

    std::unique_ptr<dinput::testing::ScriptedInput> m_input;

private:
    std::size_t m_mark = 0;
};
