#pragma once
// The options the main window follows, as the options dialog stores them in IDE.cfg (section
// "OptIDEForm.rsPropSaver1"). Until that dialog exists they are read straight from the file.

class IdeSettings;

struct IdeOptions {
  bool several_instances = false;   // LMDCheckBox6 "Mehrere Instanzen von Tarnis-Pro zulassen"
  bool reopen_last_project = true;  // LMDCheckBox3
  bool editor_maximized = false;    // LMDCheckBox4
  bool splash_short = false;        // LMDCheckBox5 "Splashscreen nur kurz zeigen"
  bool editor_tabs = true;          // LMDCheckBox8
  bool auto_replace = false;        // LMDCheckBox10
  bool multiline_tabs = false;      // LMDCheckBox12
  bool spell_comments = false;      // DoSpellChk
  bool check_update = true;         // checkupdate
  int update_days = 1;              // LMDSpinEdit1, 1 to 99

  static IdeOptions Read(IdeSettings& settings);
};
