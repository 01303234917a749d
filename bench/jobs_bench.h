#pragma once

namespace ortelan::bench {

// The job report for one month against the report of all 100,000 jobs of 1,000 accounts.
double jobReportMonthOverFull();
// One cell typed into the job cards of an account with 5,000 jobs against one with 50.
double jobCellChange5000Over50();

}  // namespace ortelan::bench
