Attribute VB_Name = "ModC"
Public Function Which() As String
    Which = "C"
End Function
