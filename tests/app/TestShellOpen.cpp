// The open command: what the started program receives (a stand-in xdg-open records its
// arguments), and the file manager's reveal call on a private D-Bus, answered by a stand-in
// file manager of the test.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <fstream>

#include "AppTestUtil.h"
#include "TestTools.h"
#include "app/ShellOpen.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// Names that a shell would split, expand or end a command at.
const QString Odd = QStringLiteral("Angebot 'A' \"B\" $HOME ;ls `id` & #1 100% \u00E4.pdf");

// A session bus of our own, with no services but those the test registers.
class TPrivateBus {
public:
  TPrivateBus() {
    const std::filesystem::path Config = FDir / "bus.conf";
    std::ofstream(Config) << "<busconfig><type>session</type><listen>unix:dir=" << FDir.Path().string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>";
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + QPath(Config), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!FDaemon.waitForStarted(5000) || !FDaemon.waitForReadyRead(5000)) return;
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
  }
  ~TPrivateBus() {
    FDaemon.kill();
    FDaemon.waitForFinished(5000);
  }
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;

  bool Running() const { return !FAddress.isEmpty(); }
  QDBusConnection Connect(const QString& Name) const { return QDBusConnection::connectToBus(FAddress, Name); }

private:
  TTempDir FDir;
  QProcess FDaemon;
  QString FAddress;
};

// The file manager's ShowItems, recording its arguments.
class TFileManager : public QDBusVirtualObject {
public:
  QStringList Uris;
  QString StartupId;
  int Calls = 0;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
    if (Message.member() != QStringLiteral("ShowItems")) return false;
    ++Calls;
    Uris = Message.arguments().value(0).toStringList();
    StartupId = Message.arguments().value(1).toString();
    Connection.send(Message.createReply());
    return true;
  }
};

} // namespace

TEST(ShellOpen, PathReachesTheOpenerAsOneUnchangedArgument) {
  TTempDir Tmp;
  TFakeOpener Opener;
  const QString File = QPath(Tmp.Path()) + "/" + Odd;
  ShellOpen(File, false);
  ShellOpen(QStringLiteral("mailto:info@velmor-it.example"), false);
  auto Calls = Opener.WaitForCalls(2);
  std::sort(Calls.begin(), Calls.end(),
            [](const QStringList& A, const QStringList& B) { return A.join(u' ') < B.join(u' '); });
  EXPECT_EQ(Calls, (std::vector<QStringList>{{File}, {QStringLiteral("mailto:info@velmor-it.example")}}));
}

TEST(ShellOpen, RevealWithoutBusOpensTheFolder) {
  TTempDir Tmp;
  std::filesystem::create_directory(Tmp / Odd.toStdString());
  const QString Folder = QPath(Tmp / Odd.toStdString());
  TFakeOpener Opener;
  ShellOpen(Folder + QStringLiteral("/priced.pdf"), true);  // the tests' session bus does not exist
  EXPECT_EQ(Opener.WaitForCalls(1), std::vector<QStringList>{{Folder}});
}

TEST(ShellOpen, RevealAsksTheFileManager) {
  REQUIRE_TOOLS("dbus-daemon");
  TPrivateBus Bus;
  ASSERT_TRUE(Bus.Running());
  TTempDir Tmp;
  const QString File = QPath(Tmp.Path()) + "/" + Odd;
  TFakeOpener Opener;
  TFileManager Manager;
  {
    // No file manager on the bus: the folder is opened instead.
    const QDBusConnection Window = Bus.Connect(QStringLiteral("window"));
    RevealInFileManager(File, Window);
    EXPECT_EQ(Opener.WaitForCalls(1), std::vector<QStringList>{{QPath(Tmp.Path())}});

    QDBusConnection Service = Bus.Connect(QStringLiteral("file-manager"));
    ASSERT_TRUE(Service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &Manager));
    ASSERT_TRUE(Service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    RevealInFileManager(File, Window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Manager.Calls == 1; }, 5000));
    QTest::qWait(200);
    Service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
  QDBusConnection::disconnectFromBus(QStringLiteral("window"));

  ASSERT_EQ(Manager.Uris.size(), 1);
  EXPECT_EQ(QUrl(Manager.Uris[0]).toLocalFile(), File);
  EXPECT_TRUE(Manager.Uris[0].startsWith(QStringLiteral("file:///")));
  EXPECT_EQ(Manager.StartupId, QString());
  EXPECT_EQ(Opener.Calls().size(), 1u);  // the folder was not opened a second time
}
