/*
 * Fills an IdeOptions from the settings under one section prefix. The struct's own initial values
 * serve as the defaults, so an entry that is missing or of the wrong kind leaves its option as
 * declared.
 */
#include "ide_options.hpp"

#include "ide_settings.hpp"

#include <algorithm>

IdeOptions IdeOptions::Read(IdeSettings& s) {
  const QString section = QStringLiteral("\\OptIDEForm.rsPropSaver1\\");
  auto flag = [&](const char* name, bool def) {
    return s.readBoolean(section + QLatin1String(name), def);
  };
  IdeOptions o;
  o.several_instances = flag("LMDCheckBox6.Checked", o.several_instances);
  o.reopen_last_project = flag("LMDCheckBox3.Checked", o.reopen_last_project);
  o.editor_maximized = flag("LMDCheckBox4.Checked", o.editor_maximized);
  o.splash_short = flag("LMDCheckBox5.Checked", o.splash_short);
  o.editor_tabs = flag("LMDCheckBox8.Checked", o.editor_tabs);
  o.auto_replace = flag("LMDCheckBox10.Checked", o.auto_replace);
  o.multiline_tabs = flag("LMDCheckBox12.Checked", o.multiline_tabs);
  o.spell_comments = flag("DoSpellChk.Checked", o.spell_comments);
  o.check_update = flag("checkupdate.Checked", o.check_update);
  // A stored 0 gives 1 and a stored 500 gives 99.
  o.update_days =
      std::clamp(s.readInteger(section + QStringLiteral("LMDSpinEdit1.Value"), 1), 1, 99);
  return o;
}
