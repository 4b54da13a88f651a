#pragma once
// Pages whose text runs sideways: a page whose phrases mostly run at 90 or 270 degrees is
// turned upright as a whole (rectangle, phrases, letters, form fields, paths, images), and
// the baseline order of phrases set at an angle. Nothing here throws except on allocation
// failure.
class CEDOCPage;
class CEDOCPath;
class CEDOCPhrase;

// The angle applied (0, -90 or -270); `factor` is the share of phrases that must agree.
int RotatePageToDominantAngle(CEDOCPage& page, float factor);
void RotatePath(CEDOCPath& path, float angle, float dx, float dy, bool subPath);
// -1, 0 or 1 by the position of the first letter's start along the text direction.
int CompareByBaselinePosition(const CEDOCPhrase& a, const CEDOCPhrase& b);
