#pragma once
// Whether someone can answer a dialog in this process. A spooler or service process without a
// user must print as if nothing was asked: a dialog nobody answers would cancel the job.
bool ProcessHasUser();
