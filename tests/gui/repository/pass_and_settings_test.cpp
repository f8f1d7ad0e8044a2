// The password window, the repository's request addresses and its address setting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "link/SettingForm_f.h"
#include "repository/Pass_f.h"
#include "repository_test_support.h"

namespace zelt::test {
namespace {

// Acts on the password window once it runs modally.
void whenPassShown(const std::function<void(TPass&)>& act) {
  // Polls every 10 ms for the password window as the active modal widget. `askPassword` blocks
  // inside its own modal loop, so the action can only run from this timer. The timer stops and
  // deletes itself before acting, so the action runs once.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* pass = qobject_cast<TPass*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(*pass);
    }
  });
  poll->start(10);
}

// Both typing and setText are cut to eight characters; `password()` returns the cut text.
TEST(PasswordWindow, TakesAtMostEightCharactersShownAsStars) {
  TPass pass;
  EXPECT_EQ(pass.windowTitle(), "Пароль");
  EXPECT_EQ(pass.PassLabel->text(), "Введите пароль");
  EXPECT_EQ(pass.ApplyB->text(), "Применить");
  pass.show();
  QTest::keyClicks(pass.PassEdit, QStringLiteral("123456789A"));
  EXPECT_EQ(pass.PassEdit->text(), "12345678");
  EXPECT_EQ(pass.PassEdit->echoMode(), QLineEdit::Password);
  pass.PassEdit->setText(QStringLiteral("abcdefghij"));
  EXPECT_EQ(pass.password(), "abcdefgh");
}

TEST(PasswordWindow, ApplyHandsTheTypedTextOver) {
  whenPassShown([](TPass& pass) {
    QTest::keyClicks(pass.PassEdit, QStringLiteral("abc"));
    pass.ApplyB->click();
  });
  // The action runs from the timer inside askPassword's modal loop; Apply makes it return the
  // typed text.
  EXPECT_EQ(TPass::askPassword(nullptr), std::optional<QString>(QStringLiteral("abc")));
}

TEST(PasswordWindow, ClosingItOtherwiseGivesNothing) {
  whenPassShown([](TPass& pass) {
    QTest::keyClicks(pass.PassEdit, QStringLiteral("abc"));
    pass.close();
  });
  // Text typed but not applied is dropped: closing gives no value.
  EXPECT_EQ(TPass::askPassword(nullptr), std::nullopt);
}

// One request case: a trace name, the mode, id and code passed in, and the exact encoded URL
// expected.
struct UrlCase {
  const char* name;
  RepositoryMode mode;
  QByteArray id;
  QByteArray code;
  const char* expected;
};

TEST(RepositoryRequests, CarryModeVersionAndEncodedValues) {
  RepositoryClient client;
  // The address carries surrounding spaces and a trailing slash; the expected URLs show neither
  // leaks in, with no doubled slash before Repozit.php.
  client.setAddress(QStringLiteral(" http://127.0.0.1:8080/ "));
  // Modes map to 1 to 4 and version=3 is always present. Download puts `number` before version,
  // while Delete puts ID and COD after it, keeping an empty `COD=`. In the id, & and = are
  // percent-encoded so they cannot add query items, as is # in the code; a non-ASCII byte goes out
  // as the percent-encoded UTF-8 shown.
  const UrlCase cases[] = {
      {"list", RepositoryMode::List, {}, {}, "http://127.0.0.1:8080/Repozit.php?mode=1&version=3"},
      {"download",
       RepositoryMode::Download,
       "12",
       {},
       "http://127.0.0.1:8080/Repozit.php?mode=2&number=12&version=3"},
      {"upload", RepositoryMode::Upload, {}, {}, "http://127.0.0.1:8080/Repozit.php?mode=3&version=3"},
      {"delete", RepositoryMode::Delete, "12", "636261",
       "http://127.0.0.1:8080/Repozit.php?mode=4&version=3&ID=12&COD=636261"},
      {"delete without password", RepositoryMode::Delete, "5", "",
       "http://127.0.0.1:8080/Repozit.php?mode=4&version=3&ID=5&COD="},
      {"hostile id", RepositoryMode::Delete, "1&ID=2", "00#x",
       "http://127.0.0.1:8080/Repozit.php?mode=4&version=3&ID=1%26ID%3D2&COD=00%23x"},
      {"code page bytes",
       RepositoryMode::Download,
       "\xC0 1",
       {},
       "http://127.0.0.1:8080/Repozit.php?mode=2&number=%D0%90%201&version=3"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.requestUrl(c.mode, c.id, c.code).toEncoded().toStdString(), std::string(c.expected));
  }
}

TEST(RepositoryRequests, AddressMayNameAFolder) {
  RepositoryClient client;
  client.setAddress(QStringLiteral("https://maps.example.org/zelt"));
  EXPECT_TRUE(client.addressValid());
  EXPECT_EQ(client.requestUrl(RepositoryMode::List).toEncoded(),
            "https://maps.example.org/zelt/Repozit.php?mode=1&version=3");
  // Rejected: empty, a file scheme, no scheme at all, and an address carrying a query.
  for (const char* bad : {"", "file:///etc/passwd", "maps.example.org", "http://host/?a=1"}) {
    client.setAddress(QString::fromLatin1(bad));
    EXPECT_FALSE(client.addressValid()) << bad;
  }
}

// Typing into the field stores the address under SettingForm/RepositoryUrl at once, with no apply
// step; a repository window built afterwards picks it up.
TEST(RepositoryAddressSetting, SettingsWindowEditsTheAddressTheRepositoryUses) {
  TestApp app;
  AppContext& context = app.context();
  EXPECT_EQ(repositoryAddress(context), "http://127.0.0.1:8080");
  auto* field = context.SettingForm->findChild<QLineEdit*>(QStringLiteral("RepositoryUrl"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "http://127.0.0.1:8080");
  EXPECT_TRUE(context.SettingForm->ConnectSetting->isAncestorOf(field));

  field->clear();
  QTest::keyClicks(field, QStringLiteral("http://192.168.1.5:9000"));
  EXPECT_EQ(context.settings().value(QStringLiteral("SettingForm/RepositoryUrl")).toString(),
            "http://192.168.1.5:9000");
  TRepozit window(context);
  EXPECT_EQ(window.client().address(), "http://192.168.1.5:9000");

  // An emptied field brings the default back.
  field->selectAll();
  // Emptying the field restores the default address.
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(repositoryAddress(context), "http://127.0.0.1:8080");
}

TEST(RepositoryAddressSetting, StoredAddressIsShownWhenTheProgramStarts) {
  QTemporaryDir dir;
  {
    TestApp first(dir.path());
    setRepositoryAddress(first.context(), QStringLiteral("http://10.0.0.2:8080"));
    // Syncs before the first app goes away, so the second one, sharing the same folder, reads the
    // stored address at start-up.
    first.context().settings().sync();
  }
  TestApp second(dir.path());
  auto* field = second.context().SettingForm->findChild<QLineEdit*>(QStringLiteral("RepositoryUrl"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "http://10.0.0.2:8080");
}

}  // namespace
}  // namespace zelt::test
