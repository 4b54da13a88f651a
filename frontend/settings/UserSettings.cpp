/*
 * Loads the user's settings from an XML file and saves them back. LoadConfig walks the children of
 * the root's first child strictly by position and ignores element names, so the order in which
 * SaveConfig writes them is the file format. A file that ends early still loads, with the
 * remaining settings at their defaults.
 */
#include "frontend/settings/UserSettings.h"

#include <tinyxml2.h>

#include "frontend/settings/SystemLanguageMap.h"
#include "frontend/settings/Utf8Text.h"
#include "frontend/settings/XmlValues.h"
#include "platform/file/SaveFile.h"

namespace quillbox {
namespace {

constexpr std::size_t kReadRoom = 1024; // longer path and prefix texts read as empty

} // namespace

UserSettings UserSettings::Defaults(int systemLanguage)
{
    UserSettings values;
    values.language = systemLanguage;
    return values;
}

UserSettings UserSettings::Defaults() { return Defaults(MapSystemLanguage()); }

// Clears askPath, so that after a load it is set only by the file's last setting or by a file that
// ends too soon.
void UserSettings::ResetBeforeLoad(int systemLanguage)
{
    *this = Defaults(systemLanguage);
    askPath = 0;
}

bool UserSettings::LoadConfig(const std::filesystem::path& file, int systemLanguage)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    const tinyxml2::XMLElement* group = root ? root->FirstChildElement() : nullptr;
    const tinyxml2::XMLElement* e = group ? group->FirstChildElement() : nullptr;
    if (!e)
        return false;

    // Reached only once a first setting is found, so a load that returns false leaves the current
    // values untouched.
    ResetBeforeLoad(systemLanguage);
    // An ID that is missing, 0 or negative keeps the language given by the system.
    if (int id = IntAttribute(e, "ID", 0); id > 0)
        language = id;
    // Each later setting is the next sibling; where the file ends, the rest keep the reset
    // values and the output folder is asked for again.
    auto next = [&e] { return e ? (e = e->NextSiblingElement()) : nullptr; };
    // A call to next moves e itself, so the reads that follow it see the new element. Once e is
    // null it stays null.
    if (!next()) {
        askPath = 1;
        return true;
    }
    savePathMode = IntAttribute(e, "PathSet", 0);
    customPath = FitOrEmpty(TextAttribute(e, "Path"), kReadRoom);
    // Must stand in the order in which SaveConfig writes ImageFormat, Res and bit, as the names
    // are not checked.
    int* sets[] = {&imageFormat, &resolution, &colourDepth};
    for (int* field : sets) {
        if (!next()) {
            askPath = 1;
            return true;
        }
        *field = IntAttribute(e, "set", 0);
    }
    if (!next()) {
        askPath = 1;
        return true;
    }
    prefix = FitOrEmpty(TextAttribute(e, "set"), kReadRoom);
    if (!next()) {
        askPath = 1;
        return true;
    }
    // Only ".rtf" (1) and ".doc" (2) exist; anything else is the default.
    wordFormat = IntAttribute(e, "set", 0) == 2 ? 2 : 1;
    // The last setting is the one saved as Help. SaveConfig writes "0" there, so a file it wrote
    // loads with askPath 0.
    askPath = next() ? IntAttribute(e, "set", 0) : 1;
    return true;
}

bool UserSettings::LoadConfig(const std::filesystem::path& file) { return LoadConfig(file, MapSystemLanguage()); }

// Writes the elements in the order LoadConfig reads them. A new one put in the middle would shift
// every later setting by one on loading, in old files as well.
bool SaveConfig(const std::filesystem::path& file, const UserSettings& values)
{
    tinyxml2::XMLDocument doc;
    auto* root = doc.NewElement("config");
    doc.InsertEndChild(root);
    auto* group = root->InsertNewChildElement("UserDefine");
    group->InsertNewChildElement("Language")->SetAttribute("ID", values.language);
    auto* path = group->InsertNewChildElement("Path");
    path->SetAttribute("PathSet", values.savePathMode);
    // Written whole however long: a cut path would name another folder.
    path->SetAttribute("Path", values.customPath.c_str());
    group->InsertNewChildElement("ImageFormat")->SetAttribute("set", values.imageFormat);
    group->InsertNewChildElement("Res")->SetAttribute("set", values.resolution);
    group->InsertNewChildElement("bit")->SetAttribute("set", values.colourDepth);
    group->InsertNewChildElement("Prefix")->SetAttribute("set", values.prefix.c_str());
    group->InsertNewChildElement("Doc")->SetAttribute("set", values.wordFormat);
    group->InsertNewChildElement("Help")->SetAttribute("set", "0");
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The size less one leaves out the NUL that the printer counts.
    return platform::SaveFile(file.string(), std::string_view(printer.CStr(), printer.CStrSize() - 1),
                              platform::LineEnds::kAsGiven);
}

} // namespace quillbox
