#pragma once
// Makes every window of the program draw Chinese with a font that has it.
void use_chinese_font();
