#pragma once

class QCoreApplication;

// Makes the toolkit's own texts (the standard Yes, No, OK and Cancel buttons,
// the context menus of text fields) Polish like the rest of the program.
// False when the toolkit's Polish translation is not installed.
bool installPolishToolkitTexts(QCoreApplication &app);
