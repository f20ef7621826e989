// The steps that every console routine shares: reading an answer line, free-form reads of
// one number, yes/no questions and the end-of-input error.
#pragma once

#include <string>
#include <string_view>

#include "platform/fixed_text.h"

namespace vapron::console_io {

void say(std::string_view line);
// An empty free-form line: the blank that opens it.
inline void say_blank() { say(" "); }

// The next answer line; false at the end of the input, with the error of routine set.
bool next_answer(std::string& line, std::string_view routine, int& ierr, ErrorText& herr);
void end_of_input(std::string_view routine, int& ierr, ErrorText& herr);

// Free-form reads of one integer or one finite real from the next non-empty line: ok false
// for a line that does not begin with one. False (ierr set) only at the end of the input.
bool read_free_integer(int& value, bool& ok, std::string_view routine, int& ierr,
                       ErrorText& herr);
bool read_free_real(double& value, bool& ok, std::string_view routine, int& ierr,
                    ErrorText& herr);

// Prints the question and reads answers until one is yes or no; true for yes. A blank
// answer means blank_means. On the end of the input returns false with ierr set.
bool ask_yes_no(std::string_view question, bool blank_means, std::string_view routine,
                bool& yes, int& ierr, ErrorText& herr);

// Fw.d and Iw of the console's lines.
std::string f(double value, int w, int d);
std::string i(long long value, int w);

}  // namespace vapron::console_io
