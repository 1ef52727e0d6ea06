// Jobs and changes of the process's code page exclude each other: every
// job's text is read and written in one code page, with the tables of that
// code page.
#pragma once

// Held for the length of one job. Jobs run side by side; one that starts
// while the code page changes waits until the change is done.
class RunningJob {
 public:
  RunningJob();
  ~RunningJob();
  RunningJob(const RunningJob&) = delete;
  RunningJob& operator=(const RunningJob&) = delete;
};

// Held while the code page changes; isHeld() is false, and the change must
// not go on, when a job runs.
class CodePageChange {
 public:
  CodePageChange();
  ~CodePageChange();
  CodePageChange(const CodePageChange&) = delete;
  CodePageChange& operator=(const CodePageChange&) = delete;

  bool isHeld() const { return held; }

 private:
  bool held;
};
