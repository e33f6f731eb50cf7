#pragma once
// Before a file is opened: a save into it that was killed part-way (see cut_off_save.hpp) is
// told, and the user chooses between the old content back (Yes, what Enter does) and the file
// as it is (No); either way the hidden copy goes.

class QString;

void OfferCutOffSave(const QString& path);
