#pragma once
// Script API functions for vignettes (close-up puzzles and notes), message dialogs and
// the tip banner. They hand their arguments to the engine's vignette manager, the
// current profile's vignette records, the dialog manager and the top banner; while one
// of those is missing a function does nothing (a getter gives false).
//
// Every dialog a script asks for reports its click to the current item: the item whose
// event ran last. A click that a host call causes (HidePersistantDialog) reaches that
// item's script only after the calling script has returned.
//
// Avatar pictures are content files: a host absolute path or a ".." component is
// refused with a logged error, and the dialog is shown without the picture.
#include <string>

// Vignette names are matched exactly, case included; an unknown name opens, closes and
// finds nothing. The trigger "SCENEGRAPH" (any case) is the level's code, not an item;
// another name that matches no item of the current screen set reaches nobody.
void LaunchVignette(const std::string& vignetteName, const std::string& itemIDToTrigger);
void CloseVignette(const std::string& vignetteName);
// The flags of the vignette's record in the current profile; false without a profile
// and for a vignette without a record.
bool GetVignetteCompleted(const std::string& vignetteName);
bool GetVignetteShowSparkle(const std::string& vignetteName);

// A dialog of the label, with the label "<vLabel>_INFO" as its layout when it exists.
void ShowDialog(const std::string& vLabel, const std::string& vAvatarPath);
void ShowDialogInfo(const std::string& vLabel, const std::string& vInfoLabel, const std::string& vAvatarPath);
// Placed at (vXPos, vYPos) of the design screen, the text wrapped at vMaxTextWidth.
void ShowDialogDetailed(const std::string& vLabel, const std::string& vAvatarPath, float vXPos, float vYPos,
                        float vMaxTextWidth);
// One dialog of vLabel1 and, in order, every further label that is not empty.
void ShowDialogSeries(const std::string& vAvatarPath, const std::string& vLabel1, const std::string& vLabel2,
                      const std::string& vLabel3, const std::string& vLabel4, const std::string& vLabel5,
                      const std::string& vLabel6, const std::string& vLabel7, const std::string& vLabel8,
                      const std::string& vLabel9, const std::string& vLabel10);
void ShowDialogSeriesDetailed(const std::string& vAvatarPath, float vXPos, float vYPos, float vMaxTextWidth,
                              const std::string& vLabel1, const std::string& vLabel2, const std::string& vLabel3,
                              const std::string& vLabel4, const std::string& vLabel5, const std::string& vLabel6,
                              const std::string& vLabel7, const std::string& vLabel8, const std::string& vLabel9,
                              const std::string& vLabel10);
// As ShowDialog and ShowDialogInfo, showing the catalogue item; the click gives it to
// the player.
void ShowInventoryDialog(const std::string& vLabel, const std::string& vAvatarPath, const std::string& vItemToAddID);
void ShowInventoryDialogInfo(const std::string& vLabel, const std::string& vInfoLabel, const std::string& vAvatarPath,
                             const std::string& vItemToAddID);
// A dialog that stays until HidePersistantDialog, which acts as a click on whatever
// dialog is up.
void ShowPersistantDialog(const std::string& vLabel);
void HidePersistantDialog();

// Shows the tip in the top banner. A player whose upper-cased name is a label key of
// its own gets, 4 times in 11 (a draw of Rand(0, 10) below 4), that label instead; the
// number is drawn only when such a label exists.
void ShowTip(const std::string& labelID);
