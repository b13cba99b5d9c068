#pragma once
// XML pieces of the run log shared by its printers (not for other callers).

#include <cstdarg>
#include <string>

// Cuts a formatted message to what the XML message buffer holds (4,095 characters), backing
// off to a character boundary when the message is UTF-8.
void cut_to_xml_buffer(std::string& text);
// Writes an option row as a qv_opt element (or an "info" element when the format has fewer
// than two bar-separated fields). Only the value cell is formatted with `args`.
void write_option_element(const char* fmt, va_list args);
// Writes an entity-table row as a qv_list element cut at the table's columns.
void write_list_element(const std::string& text);
