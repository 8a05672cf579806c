// The page's own receipt code, bundled for a test to run in the page it checks.
export { localStamp, saleReceipt, statementReceipt, testReceipt } from '../src/lib/receipt';
export { drawReceipt, receiptRaster } from '../src/lib/receiptCanvas';
