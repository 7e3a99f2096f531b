// Prints every value cell of an .xls as Apache POI (HSSF) reads it, in the
// form cells.py prints: sheet lines, then "row<TAB>col<TAB>kind<TAB>value",
// numbers as the hex of their IEEE bits so that no formatting differs.
import java.io.FileInputStream;
import java.io.PrintStream;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;
import org.apache.poi.ss.usermodel.Cell;
import org.apache.poi.ss.usermodel.FormulaError;
import org.apache.poi.ss.usermodel.Row;
import org.apache.poi.ss.usermodel.Sheet;

public class PoiCells {
    static String esc(String s) {
        return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
    }

    public static void main(String[] args) throws Exception {
        PrintStream out = new PrintStream(System.out, false, "UTF-8");
        try (POIFSFileSystem fs = new POIFSFileSystem(new FileInputStream(args[0]));
             HSSFWorkbook book = new HSSFWorkbook(fs)) {
            for (Sheet sheet : book) {
                out.println("S\t" + esc(sheet.getSheetName()));
                for (Row row : sheet) {
                    for (Cell cell : row) {
                        String kind, value;
                        switch (cell.getCellType()) {
                            case STRING: kind = "s"; value = esc(cell.getStringCellValue()); break;
                            case NUMERIC:
                                kind = "n";
                                value = String.format("%016x", Double.doubleToRawLongBits(cell.getNumericCellValue()));
                                break;
                            case BOOLEAN: kind = "b"; value = cell.getBooleanCellValue() ? "1" : "0"; break;
                            case ERROR: kind = "e"; value = FormulaError.forInt(cell.getErrorCellValue()).getString(); break;
                            default: continue;
                        }
                        out.println(row.getRowNum() + "\t" + cell.getColumnIndex() + "\t" + kind + "\t" + value);
                    }
                }
            }
        }
        out.flush();
    }
}
