// Esc cancels a typed question and whatever the question was part of: walked through the
// station's dialogues, Esc at one of their questions leaves the settings, the own lines, the
// message store and the files as they were, and sends nothing. At the quit question Esc keeps its
// meaning: the station ends at once without saving.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "files/config.h"
#include "files/file_state.h"
#include "messaging/message_state.h"
#include "pages/page_state.h"
#include "pages/pages_fixture.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "serial/ports.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

struct EscCancels : testing::PagesTest {
  EscCancels() {
    auto fake = std::make_unique<platform::FakeChannel>();
    tnc_ = fake.get();
    UseTncChannel(std::move(fake));
    G.set.TncPortOn = true;
    G.set.TransmitOn = true;
    G.set.MyCall = "N0MY";
    G.dec.StatusLines[0] = text::Pad("N0MY      211400 >On the air", 80);
  }
  ~EscCancels() override { UseTncChannel(nullptr); }

  // What a cancelled dialogue must leave as it was.
  struct Kept {
    std::string config, file, outgoing, findText;
    int outgoingCount = 0;
    bool queryMarked = false;
  };
  static Kept Now() {
    Kept k{ConfigFileText(), "", "", G.pages.FindText, G.msg.OutgoingCount, G.tx.QueryMarked};
    platform::ReadFile("\\CFIG821.KEL", k.file);
    for (int i = 1; i <= G.msg.OutgoingCount; ++i) k.outgoing += G.msg.OutgoingLines[size_t(i)] + "\n";
    return k;
  }

  platform::FakeChannel* tnc_;
};

TEST_F(EscCancels, EscAtAQuestionCancelsItsDialogue) {
  const std::string esc = "\x1b";
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // the last one is the Esc
  } cases[] = {
      {"a message at To:", {"s", esc}},
      {"a message at its text", {"s", "N", "0", "X", "\r", esc}},
      {"a message at the text after a copied line", {"s", "N", "0", "X", "\r", "1", "\r", esc}},
      {"the own position at its longitude", {"i", "m", "p", "3", "9", "4", "4", ".", "0", "0", "N", "\r", esc}},
      {"the own position in the line editor", {"i", "m", "p", "\r", "\r", "\r", esc}},
      {"the own status", {"i", "m", "s", "N", "E", "W", esc}},
      {"the bulletin groups", {"i", "m", "b", esc}},
      {"the radar range and its scope", {"i", "m", "r", "5", "\r", esc}},
      {"a PHG entry at its gain", {"i", "p", "2", "5", "\r", "\r", esc}},
      {"the find command", {"o", "f", esc}},
      {"the map position dialogue at its longitude", {platform::ExtKey(platform::scan::F9), "1", "0", "\r", esc}},
      {"the map offsets at the second", {"m", "c", "o", "5", "0", "\r", esc}},
      {"a query at its kind", {"x", "q", "N", "0", "X", "\r", esc}},
      {"the own weather at the gust", {"w", "e", "1", "8", "0", "\r", "1", "0", "\r", esc}},
      {"a radiogram at its phone", {platform::AltKey('N'), "N", "0", "X", "\r", "\r", "\r", "\r", "\r", "\r", "\r",
                                     "\r", "\r", "\r", "\r", "\r", "\r", esc}},
      {"a replay at its file name", {"f", "r", esc}},
      {"the named backup save", {"f", "s", esc}},
      {"the saved configuration's extension", {platform::AltKey('S'), "s", esc}},
      {"the backup name of Q, Q", {"q", "q", esc}},
      {"the network sharing at its period", {"f", "e", "m", "S", "H", "\r", esc}},
      {"an export at its file name", {"f", "x", "g", esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An outgoing line to copy, known state everywhere else.
    G.msg.OutgoingLines[1] = "To N0OLD    :an older message    {7";
    G.msg.OutgoingCount = 1;
    G.pages.FindText = "OLDCALL";
    G.tx.QueryMarked = false;
    // Nothing the scheduler would send on its own during the walk.
    const float later = float(st_.Clock()) + 20000;
    G.tx.NextPositionDue = G.tx.NextStatusDue = G.msg.OutgoingDue[1] = later;
    Keys(" ");
    tnc_->ClearWrites();
    const Kept before = Now();
    for (const std::string& k : c.keys) st_.Key(k);
    Drain();
    const Kept after = Now();
    EXPECT_EQ(after.config, before.config) << "a setting or an own line changed";
    EXPECT_EQ(after.file, before.file) << "the configuration file was written";
    EXPECT_EQ(after.outgoingCount, before.outgoingCount);
    EXPECT_EQ(after.outgoing, before.outgoing);
    EXPECT_EQ(after.findText, before.findText);
    EXPECT_EQ(after.queryMarked, before.queryMarked);
    EXPECT_EQ(tnc_->Written(), "") << "nothing is sent";
    EXPECT_FALSE(G.files.QuitRequested);
    EXPECT_FALSE(platform::FileExists("BAKS\\BACKUP.BK")) << "no backup written";
    EXPECT_FALSE(platform::FileExists("EXPORT.GPX")) << "nothing exported";
    EXPECT_FALSE(st_.vb().KeysPending());
  }
  // Esc at the quit question keeps its written meaning.
  Keys("q\x1b");
  EXPECT_TRUE(G.files.QuitRequested);
  EXPECT_FALSE(platform::FileExists("BAKS\\BACKUP.BK"));
}

}  // namespace
}  // namespace kelm
