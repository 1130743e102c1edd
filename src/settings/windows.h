// Entry points of the settings windows, for the main window's menu and task buttons.
#pragma once

class QWidget;

namespace settings {

// Modal windows: each returns when the user closes it.
void openFSOC(QWidget* parent = nullptr);      // Tables > Sociétés
void openFPRO(QWidget* parent = nullptr);      // Tables > Options
void openFCAT(QWidget* parent = nullptr);      // Clients > Catégories
void openFPARGDEV(QWidget* parent = nullptr);  // Tables > Paramètres généraux
void openFPERSO(QWidget* parent = nullptr);    // Tables > Personnalisation

// The quote-type window, modeless and single: shown (loaded first when needed) and brought
// forward; returns at once.
void showFTYP(QWidget* parent = nullptr);

// Registers the settings windows (FSOC, FPRO, FCAT, FPARGDEV, FPERSO, FTYP) with the main window,
// whose menu items and task button open them by name. Called once at start-up.
void registerSettingsWindows();

}  // namespace settings
