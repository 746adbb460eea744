#pragma once
// The loading and pause frames.
//
// LEAST FORM. The loading frame and the pause screen present a cleared black frame each
// pass; the loading screen's splash pictures, progress bar and spinner, its hand-over to
// the next screen and the pause background come with the frames unit proper, which
// replaces this file.
void ManageGameLoadingFrame();
// Between BeginRendering and EndRendering.
void RenderGameLoadingFrame();
// Screen 3's render, between BeginRendering and EndRendering.
void RenderCutsceneFrame();
// A whole frame of its own.
void RenderPauseScreen();
