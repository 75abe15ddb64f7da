#pragma once
// The web pages on a kernel-given port over a demo store in a temporary
// folder, and an HTTP client of their own.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "common/digest.h"
#include "service/store/store.h"
#include "service/web/webservice.h"

inline std::string Digest(const std::string& password) {
  return PasswordDigest(QString::fromStdString(password)).toStdString();
}

inline std::string HallPath(int64_t user, const std::string& key) {
  return "/mini/hall.html?user=" + std::to_string(user) + "&key=" + key;
}

class WebFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FStore = std::make_unique<Store>(FDir.filePath("web.db").toStdString());
  }

  void StartWeb(web::WebOptions options = {}) {
    FWeb = std::make_unique<web::WebService>(*FStore, std::move(options));
    ASSERT_TRUE(FWeb->Start("127.0.0.1", 0));
    ASSERT_NE(FWeb->Port(), 0);
    FClient = std::make_unique<httplib::Client>("127.0.0.1", FWeb->Port());
    FClient->set_read_timeout(10, 0);
  }

  httplib::Result Get(const std::string& path) { return FClient->Get(path.c_str()); }
  httplib::Result PostForm(const std::string& path, const httplib::Params& form) {
    return FClient->Post(path.c_str(), form);
  }

  int64_t AccountCount() {
    return FStore->WithDatabase([](Database& db) {
      Statement count = db.Prepare("SELECT COUNT(*) FROM accounts");
      count.Step();
      return count.Int(0);
    });
  }

  QTemporaryDir FDir;
  std::unique_ptr<Store> FStore;
  std::unique_ptr<web::WebService> FWeb;
  std::unique_ptr<httplib::Client> FClient;
};

// The inner text of the element whose id is `id`, as a page script would
// read it; empty when there is none. Values on these pages hold no markup.
inline std::optional<std::string> ElementText(const std::string& html, const std::string& id) {
  const QRegularExpression pattern(
      QStringLiteral("<[a-z]+ id=\"%1\"[^>]*>([^<]*)</")
          .arg(QRegularExpression::escape(QString::fromStdString(id))));
  const QRegularExpressionMatch match = pattern.match(QString::fromStdString(html));
  if (!match.hasMatch()) return {};
  return match.captured(1).toStdString();
}

// The text percent-encoded for an address query, every byte but letters
// and digits.
inline std::string QueryValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// Every "room:" link address on the page, in page order.
inline std::vector<std::string> RoomLinks(const std::string& html) {
  std::vector<std::string> links;
  const QRegularExpression pattern(QStringLiteral("href=\"(room:[^\"]*)\""));
  auto matches = pattern.globalMatch(QString::fromStdString(html));
  while (matches.hasNext()) links.push_back(matches.next().captured(1).toStdString());
  return links;
}
