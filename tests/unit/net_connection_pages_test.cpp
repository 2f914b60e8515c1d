#include <gtest/gtest.h>

#include "net/client_control.h"
#include "pages/connect/nt_config.h"
#include "pages/connect/nt_config_tcp.h"

namespace {

TEST(ConnectionPages, TypedAddressChecks) {
    const struct {
        std::wstring boxes[4];
        const wchar_t* refusal;
        const wchar_t* address;
    } cases[] = {
        {{L"10", L"0", L"0", L"7"}, nullptr, L"10.0.0.7"},
        {{L"192", L"168", L"1", L"255"}, nullptr, L"192.168.1.255"},
        {{L"10", L"0", L"0", L"256"}, L"IPINVALID", nullptr},
        // Leading zeros are decimal, as the user means them; the resolver reads "010" as octal 8.
        {{L"192", L"168", L"1", L"010"}, nullptr, L"192.168.1.10"},
        {{L"010", L"00", L"001", L"099"}, nullptr, L"10.0.1.99"},
        {{L"10", L"0", L"0", L""}, L"KEY", nullptr},
        {{L"", L"x", L"0", L"1"}, L"KEY", nullptr},  // an empty box is reported first
        {{L"10", L"a", L"0", L"1"}, L"IPINVALID", nullptr},
        {{L"10", L"-1", L"0", L"1"}, L"IPINVALID", nullptr},
        {{L"10", L"-", L"0", L"1"}, L"IPINVALID", nullptr},
        {{L"10", L"1 ", L"0", L"1"}, L"IPINVALID", nullptr},
    };
    for (const auto& c : cases) {
        TypedAddress got = CheckTypedAddress(c.boxes);
        const std::wstring what = c.boxes[0] + L"|" + c.boxes[1] + L"|" + c.boxes[2] + L"|" + c.boxes[3];
        if (c.refusal) {
            ASSERT_NE(got.refusal, nullptr) << std::string(what.begin(), what.end());
            EXPECT_STREQ(got.refusal, c.refusal) << std::string(what.begin(), what.end());
        } else {
            EXPECT_EQ(got.refusal, nullptr) << std::string(what.begin(), what.end());
            EXPECT_EQ(got.address, c.address);
        }
    }
}

TEST(ConnectionPages, ShownAddressAndDiskCheck) {
    std::wstring parts[4];
    CNTConfig::SplitAddress(L"192.168.10.5", parts);
    EXPECT_EQ(parts[0], L"192");
    EXPECT_EQ(parts[1], L"168");
    EXPECT_EQ(parts[2], L"10");
    EXPECT_EQ(parts[3], L"5");
    CNTConfig::SplitAddress(L"10.1", parts);
    EXPECT_EQ(parts[1], L"1");
    EXPECT_EQ(parts[2], L"");
    EXPECT_EQ(parts[3], L"");

    const uint64_t mb = 1024 * 1024;
    EXPECT_TRUE(CNTConfig::EnoughDiskSpace(100 * mb, 150.0f * mb));
    EXPECT_FALSE(CNTConfig::EnoughDiskSpace(100 * mb, 149.0f * mb));
    EXPECT_TRUE(CNTConfig::EnoughDiskSpace(0, 0.0f));
}

// The sending PC closing the connection: once the store and the application list are here
// and the apply runs, the apply is not cut off; the other moments keep their meaning.
TEST(ConnectionPages, ReceivingPcOnAClosedConnection) {
    using A = PeerCloseAction;
    const struct {
        bool finished, applying, started;
        A action;
    } cases[] = {
        {true, false, true, A::kOfferRestart},   {false, true, true, A::kKeepApplying},
        {false, false, true, A::kReportClosed},  {false, false, false, A::kIgnore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActionOnPeerClose(c.finished, c.applying, c.started), c.action)
            << c.finished << c.applying << c.started;
}

}  // namespace

// One typed key is tried on every PC the search found, in the found order, when the address
// in the boxes is the first found one; a typed address of its own is the only one tried.
TEST(ConnectionPages, PcsTriedWithOneKey) {
    const std::vector<std::wstring> found = {L"10.0.0.7", L"10.0.0.3", L"10.0.0.9"};
    const struct {
        const wchar_t* typed;
        std::vector<std::wstring> found;
        std::vector<std::wstring> tried;
    } cases[] = {
        {L"10.0.0.7", found, found},
        {L"10.0.0.3", found, {L"10.0.0.3"}},
        {L"192.168.1.2", found, {L"192.168.1.2"}},
        {L"10.0.0.7", {}, {L"10.0.0.7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
        EXPECT_EQ(AddressesToTry(c.typed, c.found), c.tried);
    }
}
