// KeepKey through IDispatch, as a script sets it: false by default, a
// Boolean that reads back what was written. True keeps the key that the
// first Sign after a selection acquired, so the test smart card is opened
// once for a batch; a card pulled out and put back under a kept key signs
// again.
#include "BoxWatcher.h"
#include "CardReader.h"
#include "ControlSigning.h"
#include "ControlTest.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kNotAcquired[] = L"Can't acquire private key from certificate. Error code: 0x";

class ControlKeepKey : public SigningControlTest {
protected:
    IDispatch* Control() const { return m_control.get(); }

    VARIANT_BOOL KeepKey() const
    {
        const DispatchCall read = GetProperty(Control(), L"KeepKey");
        EXPECT_EQ(read.hr, S_OK);
        EXPECT_EQ(V_VT(read.result.get()), VT_BOOL);
        return V_BOOL(read.result.get());
    }
    void SetKeepKey(bool keep) const { ASSERT_EQ(PutProperty(Control(), L"KeepKey", *BoolValue(keep).get()), S_OK); }

    // One Sign, and the boxes it showed.
    std::vector<ShownBox> SignShowing(bool expected) const
    {
        BoxWatcher boxes;
        EXPECT_EQ(SignText(Control(), L"<batch><invoice>7</invoice></batch>"), expected);
        return boxes.Boxes();
    }
};

TEST_F(ControlKeepKey, IsFalseByDefaultAndReadsBackWhatWasWritten)
{
    EXPECT_EQ(KeepKey(), VARIANT_FALSE);
    EXPECT_EQ(Invoke(Control(), 25, DISPATCH_PROPERTYGET).hr, S_OK);
    SetKeepKey(true);
    EXPECT_EQ(KeepKey(), VARIANT_TRUE);
    SetKeepKey(false);
    EXPECT_EQ(KeepKey(), VARIANT_FALSE);
}

// Counted where the platform's acquisition opens the card: once for a batch
// with KeepKey, once a Sign without it, and anew after another selection.
TEST_F(ControlKeepKey, OpensTheCardOncePerBatch)
{
    const CardReader reader;
    const struct {
        const char* name;
        bool keep;
        int signs;
        long sessions;
    } cases[] = {
        {"KeepKey false", false, 3, 3},
        {"KeepKey true", true, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetKeepKey(c.keep);
        for (int selection = 0; selection < 2; ++selection) {
            ASSERT_TRUE(SelectCertificate(Control(), CardCertificate()));
            const long before = reader.SessionsOpened();
            for (int sign = 0; sign < c.signs; ++sign)
                EXPECT_TRUE(SignShowing(true).empty());
            EXPECT_EQ(reader.SessionsOpened() - before, c.sessions);
        }
    }
}

TEST_F(ControlKeepKey, CardPulledOutAndPutBackUnderAKeptKeySignsAgain)
{
    const CardReader reader;
    ASSERT_TRUE(SelectCertificate(Control(), CardCertificate()));
    SetKeepKey(true);
    EXPECT_TRUE(SignShowing(true).empty());
    reader.PullOut();
    reader.PutBack();
    EXPECT_TRUE(SignShowing(true).empty());

    reader.PullOut();
    const std::vector<ShownBox> boxes = SignShowing(false);
    reader.PutBack();
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    EXPECT_EQ(boxes[0].text.rfind(kNotAcquired, 0), 0u);
    EXPECT_TRUE(SignShowing(true).empty());
}

}  // namespace
