#pragma once
// How a page that the extras board opens (achievements, concept art, wallpapers, sound
// track) takes turns with the board. The page hides the board once its fade-in has ended,
// so that only one full-screen picture is drawn, and shows it again with the stars as soon
// as it starts to close, so that the board is there under the fading page. A back press
// counts only while the page is fully shown: a second press during the fade-out, or one
// during the fade-in, does nothing. The board's rows are deaf while a page fades out over
// them: opening the page again would stop its fade-out, whose end unloads it. Each page keeps its own two fades (MakeScreenFades)
// and calls these from its Show, OnShowFinished, Hide and back button.

class TAlphaAnim;
class TBaseSceneNode;

// Makes the page visible and fades it in; a fade-out under way is stopped first.
void ShowExtrasPage(TBaseSceneNode* page, TAlphaAnim& fadeIn, TAlphaAnim& fadeOut);
// The page's fade-in has ended: the board under it is hidden.
void OnExtrasPageShown();
// Shows the board and the stars again and fades the page out with its children deaf, and
// the board's until OnExtrasPageHidden.
void HideExtrasPage(TBaseSceneNode* page, TAlphaAnim& fadeIn, TAlphaAnim& fadeOut);
// The page's fade-out has ended and it unloads next: the board hears its rows again.
void OnExtrasPageHidden();
// Whether a back press closes the page now: only once it is fully faded in.
bool ExtrasPageMayClose(const TBaseSceneNode* page);
