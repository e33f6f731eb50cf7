// The fixture of the build's tests at the edges of the project's files: a project of given
// files built with the real preprocessor and compiler, its located messages, and the values its
// program stores.
#pragma once

#include "build_driver.hpp"

#include "e2e_listing.hpp"
#include "real_tools.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarn::build {

using Files = std::vector<std::pair<QString, QByteArray>>;
using Values = std::map<QString, long long>;

class BuildEdgesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/Interpreter"));
    write("prog/Interpreter/interp_kaldo.bin", QByteArray(4096, 'x'));
  }
  void write(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(name).path()));
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString prj() const { return dir_.filePath("prj"); }

  // Builds the files in a fresh project folder; the sources are the project's files in order
  // (the rest are headers).
  BuildResult build(const Files& files, const QStringList& sources) {
    QDir(prj()).removeRecursively();
    for (const auto& [name, text] : files) write("prj/" + name, text);
    BuildProject project;
    project.chip = 1;
    project.language = 2;
    project.folder = prj();
    project.name = "demo";
    project.program_folder = dir_.filePath("prog");
    for (const QString& s : sources) project.files << QDir(prj()).filePath(s);
    log_.clear();
    BuildDriver driver(log_, tools_);
    return driver.run(project);
  }

  // The located message lines, with the project folder left out of their paths.
  QStringList located() const {
    QStringList out;
    for (int i = 0; i < log_.size(); ++i)
      if (log_.location(i)) out << QString(log_.line(i)).remove(prj() + "/");
    return out;
  }
  QString dump() const { return log_.lines().join("\n"); }

  // The constant the program stores last into each global variable named in values, read from
  // the listings of the byte code and the symbol file.
  Values stored(const Values& values) const {
    std::string bc, symbols, error;
    EXPECT_TRUE(e2e::output_listing(QDir(prj()).filePath("demo.bc").toStdString(), bc, error))
        << error;
    EXPECT_TRUE(
        e2e::output_listing(QDir(prj()).filePath("demo.tcsym").toStdString(), symbols, error))
        << error;
    static const QRegularExpression kVar(R"(^\s*var (\w+) .*\bglobal\b.* @(\d+)$)");
    static const QRegularExpression kLoad(R"(LoadImm\d+\s+(-?\d+)$)");
    static const QRegularExpression kStore(R"(StoreTopAdr\d+\s+(\d+)$)");
    std::map<QString, QString> names;  // address -> global variable
    for (const QString& l : QString::fromStdString(symbols).split('\n'))
      if (const QRegularExpressionMatch m = kVar.match(l); m.hasMatch())
        names[m.captured(2)] = m.captured(1);
    Values out;
    std::optional<long long> loaded;
    for (const QString& l : QString::fromStdString(bc).split('\n')) {
      if (const QRegularExpressionMatch store = kStore.match(l); store.hasMatch() && loaded) {
        const QString name = names[store.captured(1)];
        if (values.count(name)) out[name] = *loaded;
      }
      const QRegularExpressionMatch load = kLoad.match(l);
      loaded = load.hasMatch() ? std::optional(load.captured(1).toLongLong()) : std::nullopt;
    }
    return out;
  }

  // One build: the files, the project's sources among them, and either the located messages
  // it gives or, when it gives none, the values its program stores.
  struct Case {
    const char* what;
    Files files;
    QStringList sources;
    QStringList messages;
    Values values;
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const BuildResult r = build(c.files, c.sources);
      EXPECT_TRUE(r.finished) << c.what;
      EXPECT_EQ(located().join("\n").toStdString(), c.messages.join("\n").toStdString())
          << c.what << "\n"
          << dump().toStdString();
      if (!c.messages.isEmpty()) {
        EXPECT_FALSE(r.succeeded) << c.what;
        EXPECT_EQ(r.first_location, log_.FindMessageLocation(0, +1)) << c.what;
        continue;
      }
      EXPECT_TRUE(r.succeeded) << c.what << "\n" << dump().toStdString();
      if (r.succeeded) {
        EXPECT_EQ(stored(c.values), c.values) << c.what;
      }
    }
  }

  QTemporaryDir dir_;
  BuildTools tools_;
  MessageLog log_;
};

// A file after the one under test, with main and a global of its own: swallowed, main would be
// missing. The file under test declares a.
inline const std::pair<QString, QByteArray> kLater{
    "later.tc", "int b;\nvoid main(void) {\n  a = 1;\n  b = 7;\n}\n"};
inline const Values kLaterValues{{"a", 1}, {"b", 7}};

}  // namespace tarn::build
