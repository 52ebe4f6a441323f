/*
 * Walks an XML string with libxml2's pull reader once per benchmark iteration and adds up the
 * lengths of what it sees, so that the parser has to deliver each string and the sum gives the
 * compiler a result it cannot drop.
 */
#pragma once
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <string>

// The yardstick of the ONVIF reading benchmarks: libxml2's streaming reader over the same bytes,
// touching every name, namespace, attribute value and text.
inline void ReadLibxml2(benchmark::State& state, const std::string& xml) {
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
        if (!reader) {
            state.SkipWithError("libxml2 reader failed");
            break;
        }
        size_t characters = 0;
        int result;
        // The read call gives 1 for a node, 0 at the end of the input and -1 on a parse error, so
        // result still tells the two ways out apart after the loop.
        while ((result = xmlTextReaderRead(reader)) == 1) {
            const xmlChar* name = xmlTextReaderConstLocalName(reader);
            if (name) characters += xmlStrlen(name);
            const xmlChar* ns = xmlTextReaderConstNamespaceUri(reader);
            if (ns) characters += xmlStrlen(ns);
            const int type = xmlTextReaderNodeType(reader);
            // Attributes are not nodes of their own in this walk, so they are stepped through
            // here, while the reader stands on their element.
            if (type == XML_READER_TYPE_ELEMENT) {
                while (xmlTextReaderMoveToNextAttribute(reader) == 1) characters += xmlStrlen(xmlTextReaderConstValue(reader));
            } else if (type == XML_READER_TYPE_TEXT) {
                characters += xmlStrlen(xmlTextReaderConstValue(reader));
            }
        }
        if (result != 0) state.SkipWithError("libxml2 could not read the document");
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}
