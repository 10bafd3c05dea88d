/*
 * Owns the elements of a JSON array, writes them as indented text and answers lookups by index.
 * Lookups never give a null reference: an empty slot yields the shared null value, and a bad index
 * or a text key yields the shared error value.
 */
#include "kinemo/json/Array.h"

#include "kinemo/json/JsonTextBuilder.h"
#include "kinemo/json/NullValue.h"

namespace kinemo {

Array::~Array() {
    for (int index = elements.size() - 1; index >= 0; --index) {
        Value* element = elements[index];
        if (element != nullptr && !element->isStatic()) delete element;
    }
}

LDString Array::toString(const LDString& nextIndent, const LDString& indent) const {
    JsonTextBuilder text;
    appendText(text, nextIndent, indent);
    return text.takeString();
}

void Array::appendText(JsonTextBuilder& text, const LDString&, const LDString& indent) const {
    const LDString childIndent = indent + "\t";
    const LDString noIndent;
    text.append(indent);
    text.append("[\n", 2);
    for (int index = 0; index < elements.size(); ++index) {
        const Value* element = elements[index] != nullptr ? elements[index] : NULL_VALUE;
        text.append(childIndent);
        // The child's indent is already written, so the element gets an empty one for its first
        // line. With an empty indent, [[]] becomes "[\n\t[\n]\n\n]\n".
        element->appendText(text, childIndent, noIndent);
        text.append('\n');
    }
    text.append(indent);
    text.append("]\n", 2);
}

int Array::size() {
    return elements.size();
}

LDVector<Value*>* Array::getVector(LDVector<Value*>*) {
    // The live storage, not a copy: changes made through the pointer change this array.
    return &elements;
}

Value& Array::operator[](int index) {
    if (index < 0 || index >= elements.size()) return sharedError("Error:index out of bounds");
    Value* element = elements[index];
    return element != nullptr ? *element : *NULL_VALUE;
}

Value& Array::operator[](const LDString&) {
    return sharedError("Error:type mismatch");
}

bool Array::isArray() {
    return true;
}

}  // namespace kinemo
