#pragma once

class Shortcut;

// The open-article test of the chapter-only features: true when the slot last drew an open chapter;
// an open outline shows "该功能不适用于大纲编辑", nothing open "编辑器未打开章节或大纲".
bool chapterOpen(const Shortcut &shortcut);
