/*
 * Writes the path of a node by climbing its parent links up to the document. Step makes the text
 * for one element, looking at its siblings; CoveredPath gathers the steps from the node upwards
 * and joins them in reverse, root first.
 */
#include "CoveredPath.h"

#include <xercesc/util/XMLString.hpp>

#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

std::wstring Step(const DOMNode* element)
{
    const XMLCh* name = element->getNodeName();
    size_t position = 1;
    bool namesakes = false;
    // Counts from 1 in document order: with two earlier siblings of the same name the position is
    // 3.
    for (const DOMNode* sibling = element->getPreviousSibling(); sibling; sibling = sibling->getPreviousSibling()) {
        if (sibling->getNodeType() == DOMNode::ELEMENT_NODE && XMLString::equals(sibling->getNodeName(), name)) {
            ++position;
            namesakes = true;
        }
    }
    // A first namesake has position 1 and still needs its [1], so later siblings are searched when
    // no earlier one matched.
    for (const DOMNode* sibling = element->getNextSibling(); sibling && !namesakes;
         sibling = sibling->getNextSibling())
        namesakes = sibling->getNodeType() == DOMNode::ELEMENT_NODE && XMLString::equals(sibling->getNodeName(), name);
    std::wstring step = L"/" + std::wstring(reinterpret_cast<const wchar_t*>(name));
    if (namesakes)
        step += L"[" + std::to_wstring(position) + L"]";
    return step;
}

}  // namespace

std::wstring CoveredPath(const DOMNode* node)
{
    std::vector<std::wstring> steps;
    // A node that is not an element, such as text, adds no step of its own and shows as its
    // parent's path.
    for (; node && node->getNodeType() != DOMNode::DOCUMENT_NODE; node = node->getParentNode()) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            steps.push_back(Step(node));
    }
    if (steps.empty())
        return L"/";
    std::wstring path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        path += *step;
    return path;
}
