Attribute VB_Name = "modFine"
Sub Main()
End Sub
