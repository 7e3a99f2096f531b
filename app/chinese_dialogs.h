#pragma once
// Makes Qt's own dialogs and buttons (the folder chooser, the warning box's
// button) speak Chinese like the rest of the window, whatever the system's
// language is.
void use_chinese_dialogs();
