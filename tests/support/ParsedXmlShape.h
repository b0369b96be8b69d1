#pragma once
// The deepest element nesting and the most attributes on one element in the
// tree the XML parser made of a text (zero-padded, as the settings reader
// hands it over), walked without recursion: the truth the counts taken
// before parsing are held to, by the unit tests and the settings fuzz target.
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

inline std::pair<int, int> ParsedShape(const std::string& padded) {
    TiXmlDocument document;
    document.Parse(padded.c_str());
    int deepest = 0, most = 0;
    std::vector<std::pair<const TiXmlNode*, int>> stack{{&document, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (const TiXmlElement* element = node->ToElement()) {
            int count = 0;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) ++count;
            most = std::max(most, count);
        }
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
            if (child->ToElement() != nullptr) stack.emplace_back(child, depth + 1);
    }
    return {deepest, most};
}
